# Loads Tarn for SketchUp 3.1 into SketchUp.
require 'sketchup.rb'
module TarnLoader
  VERSION = '3.1.07'
end
Sketchup.require(File.join(__dir__, 'tarn', 'tarn_main'))
