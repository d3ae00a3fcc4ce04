// test_noise.cpp -- fractal noise maps: draw counts and order, constant maps, repeatability, tiling
#include "content/noise.h"

#include "tests/support/rng_inverse.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

struct Map {
  std::vector<unsigned char> v = std::vector<unsigned char>(65536);
  int at(int x, int y) const { return v[(y & 255) * 256 + (x & 255)]; }
};

int clamp255(int e) { return e < 0 ? 0 : e > 255 ? 255 : e; }

TEST(NoiseMap, DrawsPerRoughness) {
  // Displacements draw only where roughness x span reaches 1024: none below roughness 4,
  // the two span-256 midpoints at 4, the span-128 ones as well at 8, and every one at 4096.
  const struct { int roughness, draws; } cases[] = {
    {0, 256}, {1, 256}, {3, 256}, {4, 258}, {8, 266}, {4096, 43946}, {131071, 43946},
  };
  Map m;
  for (const auto &c : cases) {
    noise_map_generate(m.v.data(), 99, c.roughness);
    EXPECT_EQ(rng_draws_since(99, 50000), c.draws) << "roughness " << c.roughness;
  }
}

// Out-of-range roughness is held to the range the displacement can take.
TEST(NoiseMap, RoughnessOutOfRangeIsClamped) {
  const struct { int given, used; } cases[] = {{-5, 0}, {131072, 131071}, {2000000000, 131071}};
  for (const auto &c : cases) {
    Map given, used;
    noise_map_generate(given.v.data(), 8, c.given);
    noise_map_generate(used.v.data(), 8, c.used);
    EXPECT_TRUE(given.v == used.v) << "roughness " << c.given;
  }
}

TEST(NoiseMap, WithoutDisplacementTheMapIsConstant) {
  for (int roughness : {0, 3}) {
    Map m;
    memset(m.v.data(), 0xAA, 65536);
    noise_map_generate(m.v.data(), 5, roughness);
    rng_seed(5);
    int first = rng_next() & 255;
    int differing = 0;
    for (unsigned char b : m.v) differing += b != first;
    EXPECT_EQ(differing, 0) << "roughness " << roughness;
  }
}

// The first displacements in walk order, worked out from the draws by hand: row 0 takes the
// draws after the lattice midpoint first and left half first, column 0 follows, then the
// square's middle row; the square's centre takes no draw.
TEST(NoiseMap, FirstDisplacementsFollowTheWalk) {
  const unsigned seed = 31337;
  Map m;
  noise_map_generate(m.v.data(), (int)seed, 4096);
  rng_seed(seed);
  std::vector<int> draw(1 + 1000);
  for (int i = 1; i <= 1000; i++) draw[i] = rng_next();
  int corner = draw[1] & 255;
  int row_mid = clamp255(corner + draw[257] / 31 - 512);
  EXPECT_EQ(m.at(0, 0), corner);
  EXPECT_EQ(m.at(128, 0), row_mid);
  EXPECT_EQ(m.at(64, 0), clamp255(((corner + row_mid) >> 1) + draw[258] / 63 - 256));
  int column_mid = clamp255(corner + draw[256 + 255 + 1] / 31 - 512);
  EXPECT_EQ(m.at(0, 128), column_mid);
  int centre = corner;  // all four corners of the whole map wrap onto (0, 0)
  EXPECT_EQ(m.at(128, 128), centre);
  EXPECT_EQ(m.at(64, 128), clamp255(((column_mid + centre) >> 1) + draw[256 + 510 + 1] / 63 - 256));
}

TEST(NoiseMap, SameSeedSameMapAndGeneratorState) {
  Map a, b;
  rng_seed(1);
  noise_map_generate(a.v.data(), 777, 4096);
  int after_a = rng_next();
  rng_seed(0xBADF00D);
  for (int i = 0; i < 123; i++) rng_next();
  noise_map_generate(b.v.data(), 777, 4096);
  EXPECT_EQ(rng_next(), after_a);
  EXPECT_TRUE(a.v == b.v);
  Map c;
  noise_map_generate(c.v.data(), 778, 4096);
  EXPECT_FALSE(a.v == c.v);
}

// Across the wrap the map changes no more than between any other neighbouring columns or rows.
TEST(NoiseMap, Tiles) {
  Map m;
  for (int seed : {1, 48879, 20041224}) {
    noise_map_generate(m.v.data(), seed, 4096);
    long seam_x = 0, seam_y = 0, inner = 0;
    for (int i = 0; i < 256; i++) {
      seam_x += abs(m.at(255, i) - m.at(0, i));
      seam_y += abs(m.at(i, 255) - m.at(i, 0));
      for (int j = 0; j < 255; j++) inner += abs(m.at(j, i) - m.at(j + 1, i)) + abs(m.at(i, j) - m.at(i, j + 1));
    }
    double inner_mean = inner / (2.0 * 256 * 255);
    EXPECT_LT(seam_x / 256.0, 2.0 * inner_mean + 1.0) << "seed " << seed;
    EXPECT_LT(seam_y / 256.0, 2.0 * inner_mean + 1.0) << "seed " << seed;
  }
}

// The coarse midpoints (spans 256 and 128) are pushed so far that most of them clamp.
TEST(NoiseMap, CoarseMidpointsMostlyClamp) {
  const int coarse[][2] = {{128, 0}, {64, 0}, {192, 0}, {0, 128}, {0, 64},
                           {0, 192}, {64, 128}, {192, 128}, {128, 64}, {128, 192}};
  Map m;
  int clamped = 0, total = 0;
  for (int seed = 1; seed <= 50; seed++) {
    noise_map_generate(m.v.data(), seed * 7919, 4096);
    for (const auto &p : coarse) {
      int v = m.at(p[0], p[1]);
      clamped += v == 0 || v == 255;
      total++;
    }
  }
  EXPECT_GT(clamped, total * 2 / 5);
}

}  // namespace
