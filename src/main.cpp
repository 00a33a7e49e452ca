#include <cstdio>

int main()
{
    std::printf("Glyphora %s\n", GLYPHORA_VERSION);
    return 0;
}
