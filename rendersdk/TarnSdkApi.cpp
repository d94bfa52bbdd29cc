/*
 * Defines the table; its constant null initializers take effect before dynamic initialization
 * runs.
 */
#include "rendersdk/TarnSdkApi.h"

TarnSdkApiTable TarnSdkApi;
