// The standalone program's entry: the framework's application main with our application object.

#include "standalone/application.h"

START_JUCE_APPLICATION(AudioAppExampleApplication)
