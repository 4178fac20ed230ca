// A shared library that is no Qt plug-in.
extern "C" int zylTestPlainLibrary()
{
    return 1;
}
