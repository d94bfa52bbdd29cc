#version 330 core
out vec4 colour;
uniform vec3 albedo;
void main() { colour = vec4(albedo, 1.0); }
