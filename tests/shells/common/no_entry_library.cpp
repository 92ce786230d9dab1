// A library without VSTPluginMain, for the loader's refusal.
extern "C" __attribute__((visibility("default"))) int NotAnEngine()
{
    return 1;
}
