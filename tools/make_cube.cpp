// make_cube: writes models/cube.obj, the cube from -1 to 1 that the sky box is drawn on. Every
// face carries texture coordinates and its normal, so the import is silent.
#include "AssetFile.h"

#include <string>

int main(int argc, char** argv)
{
    std::filesystem::path assets = gen::assetsFolder(argc, argv);
    if (assets.empty())
        return 2;

    // Six faces, each counter-clockwise seen from outside, with its outward normal.
    const std::string text =
        "# Kelvarin sky box cube: corners at -1 and 1, outward normals, faces counter-clockwise\n"
        "# seen from outside.\n"
        "o cube\n"
        "v -1 -1 -1\n"
        "v 1 -1 -1\n"
        "v 1 1 -1\n"
        "v -1 1 -1\n"
        "v -1 -1 1\n"
        "v 1 -1 1\n"
        "v 1 1 1\n"
        "v -1 1 1\n"
        "vt 0 0\n"
        "vt 1 0\n"
        "vt 1 1\n"
        "vt 0 1\n"
        "vn 1 0 0\n"
        "vn -1 0 0\n"
        "vn 0 1 0\n"
        "vn 0 -1 0\n"
        "vn 0 0 1\n"
        "vn 0 0 -1\n"
        "f 2/1/1 3/2/1 7/3/1 6/4/1\n"
        "f 5/1/2 8/2/2 4/3/2 1/4/2\n"
        "f 4/1/3 8/2/3 7/3/3 3/4/3\n"
        "f 1/1/4 2/2/4 6/3/4 5/4/4\n"
        "f 5/1/5 6/2/5 7/3/5 8/4/5\n"
        "f 2/1/6 1/2/6 4/3/6 3/4/6\n";
    return gen::writeText(assets / "models" / "cube.obj", text) ? 0 : 1;
}
