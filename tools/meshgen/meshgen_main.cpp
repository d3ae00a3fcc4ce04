// meshgen_main.cpp -- writes the room, gift box and tree models as mesh chunk files
#include <stdio.h>
#include <string>

#include "meshgen.h"

struct GenModel {
  const char *file;
  void (*generate)(GenMesh *m);
};

static const GenModel gen_models[] = {
  {"shell.mesh", shell_generate},
  {"box.mesh", box_generate},
  {"tree.mesh", tree_generate},
};

// Usage: xmas2004-meshgen [output directory, default "assets"]
int main(int argc, char **argv) {
  std::string dir = argc > 1 ? argv[1] : "assets";
  for (const GenModel &model : gen_models) {
    GenMesh m;
    model.generate(&m);
    std::string path = dir + "/" + model.file;
    if (!gen_write(path.c_str(), &m)) {
      fprintf(stderr, "meshgen: cannot write %s\n", path.c_str());
      return 1;
    }
    printf("%s: %d vertices\n", path.c_str(), (int)m.vertices.size());
  }
  return 0;
}
