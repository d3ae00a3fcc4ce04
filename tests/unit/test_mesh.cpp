// test_mesh.cpp -- mesh chunk files: the chunk walk on hand-made files, and the generated models
#include "tests/support/files.h"
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "gfx/mesh.h"

// Builds small chunk files byte by byte, runs the chunk walk over them and compares the pointers
// and ranges it returns with offsets worked out by hand. The second half loads three model files,
// unpacks their vertices through the same walk and checks sizes, bounds, normals, winding and, by
// casting rays, that the surfaces are closed. The walk hands out pointers into the caller's
// buffer, so each test keeps its Bytes or ExactFile alive while it uses them. The model tests
// assert the vertex count before they index vertices or build triangles.
typedef std::vector<unsigned char> Bytes;

// Least significant byte first, the order u32_at reads back: 0x2A2B becomes 2B 2A 00 00.
static void put_u32(Bytes *b, unsigned v) {
  for (int i = 0; i < 4; i++)
    b->push_back((v >> (8 * i)) & 0xFF);
}

// A chunk with the given tag, its size field (-1: the true size) and contents.
static Bytes chunk(const char *tag, const Bytes &contents, long long size = -1) {
  Bytes b(tag, tag + 4);
  put_u32(&b, size < 0 ? 8 + (unsigned)contents.size() : (unsigned)size);
  b.insert(b.end(), contents.begin(), contents.end());
  return b;
}

static Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes &p : parts)
    b.insert(b.end(), p.begin(), p.end());
  return b;
}

// Children lie back to back after the 8-byte header, and a child may itself be a container. An
// empty list gives a bare header of size 8.
static Bytes container(std::initializer_list<Bytes> children) {
  return chunk(".vnu", cat(children));
}

// A "vert" chunk of `count` GL_T2F_N3F_V3F vertices, filled with its own index.
static Bytes vert(int count, unsigned char fill = 0) {
  Bytes contents;
  put_u32(&contents, 0x2A2B);
  contents.resize(4 + 32 * count, fill);
  return chunk("vert", contents);
}

// Always 20 bytes: tag, size, then mode at offset 8, first at 12 and count at 16. The default mode
// 4 is GL_TRIANGLES.
static Bytes mesh(unsigned first, unsigned count, unsigned mode = 4) {
  Bytes contents;
  put_u32(&contents, mode);
  put_u32(&contents, first);
  put_u32(&contents, count);
  return chunk("mesh", contents);
}

// The top byte is made unsigned before the shift, because as an int a value of 128 or more would
// be shifted into the sign bit.
static unsigned u32_at(const MeshFile *p) {
  return p[0] | p[1] << 8 | p[2] << 16 | (unsigned)p[3] << 24;
}

// The file's bytes in a heap block of exactly their size, so that a read past
// the end is a read outside the block (and caught by a memory checker).
struct ExactFile {
  unsigned char *bytes;
  explicit ExactFile(const Bytes &b) : bytes(new unsigned char[b.size()]) {
    memcpy(bytes, b.data(), b.size());
  }
  ~ExactFile() { delete[] bytes; }
  // A copy would share the block, and both destructors would then delete it.
  ExactFile(const ExactFile &) = delete;
  ExactFile &operator=(const ExactFile &) = delete;
};

// Returns "first+count" of the range mesh_range picks, or "none".
static std::string range_of(const MeshFile *file, int n) {
  const MeshFile *m = mesh_range(file, n);
  if (!m)
    return "none";
  return std::to_string(u32_at(m + 12)) + "+" + std::to_string(u32_at(m + 16));
}

TEST(MeshChunks, HeaderSizesFollowTheTag) {
  // Each chunk is 8 + 24 = 32 bytes, so its end is at 32 whatever the tag. Tags are
  // case-sensitive: "MESH" is as unknown as "junk", gets header size 0, and its data pointer is
  // then the chunk itself.
  struct Case {
    const char *tag;
    int header;
  } cases[] = {{".vnu", 8}, {"vert", 12}, {"mesh", 20}, {"temp", 8}, {"MESH", 0}, {"junk", 0}};
  for (const Case &c : cases) {
    Bytes b = chunk(c.tag, Bytes(24, 0));
    EXPECT_EQ(chunk_header_size(b.data()), c.header) << c.tag;
    EXPECT_EQ(chunk_data(b.data()), b.data() + c.header) << c.tag;
    EXPECT_EQ(chunk_end(b.data()), b.data() + 32) << c.tag;
  }
  EXPECT_EQ(chunk_header_size(nullptr), 0);
  EXPECT_EQ(chunk_next(nullptr), nullptr);
}

TEST(MeshChunks, NextEntersContainersAndStepsOverOthers) {
  // Layout: root header at 0, first mesh at 8, nested container at 28, its mesh at 36, end at 56.
  // The last step yields a pointer just past the buffer, which may be compared but not read.
  Bytes b = container({mesh(0, 3), container({mesh(3, 3)})});
  const MeshFile *root = b.data();
  EXPECT_EQ(chunk_next(root), root + 8);
  EXPECT_EQ(chunk_next(root + 8), root + 28);       // past the first mesh
  EXPECT_EQ(chunk_next(root + 28), root + 36);      // into the nested container
  EXPECT_EQ(chunk_next(root + 36), root + 56);      // its end is the root's end
}

// Each case: a file and what mesh_range gives for n = -1, 0, 1, 2, 3.
struct WalkCase {
  const char *name;
  Bytes file;
  // Entry i belongs to n = i - 1, so the first one covers the negative index.
  const char *ranges[5];
};

static std::vector<WalkCase> walk_cases() {
  // A well-formed mesh chunk to hide inside chunks the walk must not enter. If it did enter them,
  // the range "1+1" would turn up and shift the later indices.
  Bytes fake_mesh_inside = mesh(1, 1);
  // A range counts only if it fits the vertices: with 6 of them, 4+3 ends at 7 and gives "none",
  // while 3+3 ends at 6 and is accepted. The vert chunk may come before or after the meshes, but
  // without one no range is valid.
  return {
    {"two ranges", container({vert(6), mesh(0, 3), mesh(3, 3)}),
     {"none", "0+3", "3+3", "none", "none"}},
    {"nested container between two meshes",
     container({vert(12), mesh(0, 3), container({mesh(3, 3), mesh(6, 3)}), mesh(9, 3)}),
     {"none", "0+3", "3+3", "6+3", "9+3"}},
    {"temp and unknown chunks are stepped over by their size",
     container({vert(6), chunk("temp", fake_mesh_inside), chunk("junk", fake_mesh_inside),
                chunk("Mesh", Bytes(12, 0)), mesh(0, 3), mesh(3, 3)}),
     {"none", "0+3", "3+3", "none", "none"}},
    {"vert after the meshes", container({mesh(0, 3), mesh(3, 3), vert(6)}),
     {"none", "0+3", "3+3", "none", "none"}},
    {"root that is not a container", chunk("vnu.", cat({vert(6), mesh(0, 3)})),
     {"none", "none", "none", "none", "none"}},
    {"range past the vertices", container({vert(6), mesh(0, 3), mesh(4, 3)}),
     {"none", "0+3", "none", "none", "none"}},
    {"no vert chunk at all", container({mesh(0, 3)}),
     {"none", "none", "none", "none", "none"}},
  };
}

TEST(MeshChunks, RangeIndexFollowsTheWalk) {
  for (const WalkCase &c : walk_cases()) {
    ExactFile f(c.file);
    for (int n = -1; n <= 3; n++)
      EXPECT_EQ(range_of(f.bytes, n), c.ranges[n + 1]) << c.name << ", n = " << n;
  }
}

TEST(MeshChunks, SearchStopsAtTheRootsEnd) {
  // A second complete mesh file lies right behind the first.
  Bytes first = container({vert(6), mesh(0, 3)});
  // The second file holds ranges that would fit its vertices, so a search running on past the
  // first root would return a match instead of null.
  Bytes both = cat({first, container({vert(6), mesh(3, 3), mesh(0, 6)})});
  const MeshFile *root = both.data();
  const MeshFile *m = chunk_find(root, nullptr, "mesh");
  // The mesh is the first file's last chunk and 20 bytes long, so it starts 20 bytes before that
  // file's end.
  ASSERT_EQ(m, root + first.size() - 20);
  EXPECT_EQ(chunk_find(root, m, "mesh"), nullptr);
  EXPECT_EQ(chunk_find(root, m, "vert"), nullptr);
  EXPECT_EQ(chunk_find(root, m, ".vnu"), nullptr);
  EXPECT_EQ(range_of(root, 1), "none");
}

TEST(MeshChunks, FirstVertInWalkOrderIsTheOneFound) {
  // The fill bytes 1 and 2 tell the two vert chunks apart. The nested one comes first in walk
  // order, at 8 + 20 + 8 = 36, although it lies deeper than the other.
  Bytes b = container({mesh(0, 3), container({vert(3, 1)}), vert(3, 2)});
  const MeshFile *v = chunk_find(b.data(), nullptr, "vert");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v, b.data() + 8 + 20 + 8);
  EXPECT_EQ(v[12], 1);
  const MeshFile *second = chunk_find(b.data(), v, "vert");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second[12], 2);
}

TEST(MeshChunks, RootIsNeverReturned) {
  Bytes b = container({vert(3), container({mesh(0, 3)})});
  // The hit is the nested container, behind the root header and a vert chunk of 12 + 96 bytes:
  // offset 116.
  EXPECT_EQ(chunk_find(b.data(), nullptr, ".vnu"), b.data() + 8 + 12 + 32 * 3);
  Bytes empty = container({});
  EXPECT_EQ(chunk_find(empty.data(), nullptr, ".vnu"), nullptr);
}

// Malformed files: the walk must end, find nothing past the fault and read
// nothing outside the file.
TEST(MeshChunks, MalformedSizesEndTheWalk) {
  // Several cases put a valid mesh behind the fault, so finding it would show that the walk went
  // on. mesh(0, 0) is an empty range, which needs no vertices. The junk chunk of size 400 comes
  // after a good mesh, and that mesh must still be found. In the cut-off header case the root ends
  // right after the four tag bytes, so reading the size field would leave the block.
  struct Case {
    const char *name;
    Bytes file;
    const char *range0;
  } cases[] = {
    {"unknown chunk of size 0", container({vert(3), chunk("junk", {}, 0), mesh(0, 3)}), "none"},
    {"temp chunk of size 4", container({vert(3), chunk("temp", {}, 4), mesh(0, 3)}), "none"},
    {"mesh smaller than its header", container({vert(3), chunk("mesh", Bytes(8, 0), 16)}), "none"},
    {"vert smaller than its header", container({chunk("vert", Bytes(4, 0), 8), mesh(0, 0)}),
     "none"},
    {"container smaller than its header", container({chunk(".vnu", {}, 4), vert(3), mesh(0, 3)}),
     "none"},
    {"chunk running past the root's end", container({vert(3), mesh(0, 3), chunk("junk", {}, 400)}),
     "0+3"},
    {"mesh running past the root's end", container({vert(3), chunk("mesh", Bytes(12, 0), 21)}),
     "none"},
    {"header cut off by the root's end", cat({chunk(".vnu", {}, 8 + 44 + 4), vert(1), Bytes{'m', 'e', 's', 'h'}}),
     "none"},
    {"root smaller than a header", chunk(".vnu", Bytes(24, 0), 4), "none"},
    {"root of size 0", chunk(".vnu", mesh(0, 0), 0), "none"},
  };
  for (const Case &c : cases) {
    ExactFile f(c.file);
    EXPECT_EQ(range_of(f.bytes, 0), c.range0) << c.name;
    EXPECT_EQ(range_of(f.bytes, 1), "none") << c.name;
    EXPECT_EQ(range_of(f.bytes, -1), "none") << c.name;
    const MeshFile *found = nullptr;
    // No file here holds anywhere near 100 vert chunks, so reaching the limit means the search
    // keeps returning chunks without getting to the end.
    int steps = 0;
    while ((found = chunk_find(f.bytes, found, "vert")) && steps < 100)
      steps++;
    EXPECT_LT(steps, 100) << c.name;
  }
}

// ---- the generated models ----

struct V3 {
  double x, y, z;
};
static V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
static double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
static V3 cross(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
static double coord(V3 a, int axis) { return axis == 0 ? a.x : axis == 1 ? a.y : a.z; }

struct Vertex {
  double s, t;
  V3 n, p;
};

// The vertices of the file's vert chunk, read through the walk.
static std::vector<Vertex> vertices_of(const MeshFile *file) {
  std::vector<Vertex> out;
  const MeshFile *v = chunk_find(file, nullptr, "vert");
  if (!v)
    return out;
  // The 12 header bytes are not vertices: a size field of 31116 gives (31116 - 12) / 32 = 972.
  int count = (u32_at(v + 4) - 12) / 32;
  for (int i = 0; i < count; i++) {
    float f[8];
    // Copying into a float array avoids reading floats through a byte pointer that may not be
    // aligned for them. The order is s, t, normal, position.
    memcpy(f, v + 12 + 32 * i, 32);
    out.push_back({f[0], f[1], {f[2], f[3], f[4]}, {f[5], f[6], f[7]}});
  }
  return out;
}

struct Triangle {
  V3 a, b, c;
  V3 face;  // unnormalised, by the winding
};

// Takes vertices three at a time and drops an incomplete last triple. The caller must make sure
// that first + count does not exceed the size of v. The face vector is twice the triangle's area
// long and points to the side from which a, b, c run counter-clockwise.
static std::vector<Triangle> triangles_of(const std::vector<Vertex> &v, int first, int count) {
  std::vector<Triangle> out;
  for (int i = first; i + 2 < first + count; i += 3) {
    Triangle t = {v[i].p, v[i + 1].p, v[i + 2].p, {}};
    t.face = cross(sub(t.b, t.a), sub(t.c, t.a));
    out.push_back(t);
  }
  return out;
}

// Distance along the ray to the triangle, or -1 when the ray misses it.
static double ray_hit(V3 o, V3 d, const Triangle &t) {
  V3 e1 = sub(t.b, t.a), e2 = sub(t.c, t.a), p = cross(d, e2);
  double det = dot(e1, p);
  // The ray is parallel to the triangle's plane, or the triangle has no area; dividing by det
  // would be meaningless.
  if (fabs(det) < 1e-12)
    return -1;
  V3 q = sub(o, t.a);
  double u = dot(q, p) / det, v = dot(d, cross(q, e1)) / det;
  // The small slack keeps a ray through a shared edge from slipping between the two triangles.
  if (u < -1e-9 || v < -1e-9 || u + v > 1 + 1e-9)
    return -1;
  double dist = dot(e2, cross(q, e1)) / det;
  return dist > 1e-9 ? dist : -1;
}

// Casts the ray; returns 1 when the nearest triangle it meets faces it, 0 when
// it faces away, -1 when the ray meets nothing.
static int ray_meets_front(V3 o, V3 d, const std::vector<Triangle> &tris) {
  double best = 1e30;
  const Triangle *hit = nullptr;
  for (const Triangle &t : tris) {
    double dist = ray_hit(o, d, t);
    if (dist > 0 && dist < best) {
      best = dist;
      hit = &t;
    }
  }
  if (!hit)
    return -1;
  // A face vector pointing against the ray means that the ray arrives at the front.
  return dot(hit->face, d) < 0 ? 1 : 0;
}

// Evenly spread directions (a Fibonacci sphere).
static V3 direction(int i, int count) {
  // The half step keeps y strictly between -1 and 1, so neither pole is hit: for count 400, y runs
  // from 0.9975 to -0.9975. The angle advances by the golden angle each time.
  double y = 1 - (i + 0.5) * 2.0 / count, r = sqrt(1 - y * y), a = i * 2.399963229728653;
  return {r * cos(a), y, r * sin(a)};
}

struct Range {
  int first, count;
  V3 lo, hi;                     // bounding box
  double s_lo, s_hi, t_lo, t_hi; // texture coordinates lie within these
};

struct ModelCase {
  const char *file;
  unsigned size;
  int vertices;
  int ranges;
  // Only the first `ranges` entries are used; the shell's second one stays zero.
  Range range[2];
};

// The sizes follow from the chunks: 8 for the root, 12 + 32 per vertex for the vert chunk and 20
// per mesh. For the box that is 8 + 12 + 168 * 32 + 2 * 20 = 5436, so a change in the vertex or
// range count changes the size too.
static const ModelCase model_cases[] = {
  {"shell.mesh", 31144, 972, 1,
   {{0, 972, {-10, -10, -10}, {10, 10, 10}, -1, 2, 0, 4}}},
  {"box.mesh", 5436, 168, 2,
   {{0, 84, {-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}, 2 / 256.0, 229 / 256.0, 7 / 256.0, 253 / 256.0},
    {84, 84, {-0.551, 0.191, -0.551}, {0.551, 0.549, 0.551}, 2 / 256.0, 229 / 256.0, 7 / 256.0,
     253 / 256.0}}},
  {"tree.mesh", 50748, 1584, 2,
   {{0, 150, {-0.68, 20.0, -2.45}, {0.52, 25.3, 2.55}, 0, 1, -1, 1},
    {150, 1434, {-9.68, -0.04, -9.55}, {9.52, 20.9, 9.65}, 0, 1, 0, 1}}},
};

static void expect_range(const ModelCase &c, const std::vector<Vertex> &v, const Range &r) {
  // Starts inside out, so that the first vertex replaces both corners.
  V3 lo = {1e9, 1e9, 1e9}, hi = {-1e9, -1e9, -1e9};
  for (int i = r.first; i < r.first + r.count; i++) {
    lo = {fmin(lo.x, v[i].p.x), fmin(lo.y, v[i].p.y), fmin(lo.z, v[i].p.z)};
    hi = {fmax(hi.x, v[i].p.x), fmax(hi.y, v[i].p.y), fmax(hi.z, v[i].p.z)};
    EXPECT_GE(v[i].s, r.s_lo) << c.file << " vertex " << i;
    EXPECT_LE(v[i].s, r.s_hi) << c.file << " vertex " << i;
    EXPECT_GE(v[i].t, r.t_lo) << c.file << " vertex " << i;
    EXPECT_LE(v[i].t, r.t_hi) << c.file << " vertex " << i;
  }
  for (int axis = 0; axis < 3; axis++) {
    EXPECT_NEAR(coord(lo, axis), coord(r.lo, axis), 0.005) << c.file << " first " << r.first;
    EXPECT_NEAR(coord(hi, axis), coord(r.hi, axis), 0.005) << c.file << " first " << r.first;
  }
}

TEST(MeshModels, SizesRangesAndBoundingBoxes) {
  for (const ModelCase &c : model_cases) {
    Bytes file = asset_bytes(c.file);
    ASSERT_EQ(file.size(), c.size) << c.file;
    // The root's size field must cover the whole file, with nothing left over behind it.
    EXPECT_EQ(u32_at(file.data() + 4), c.size) << c.file;
    std::vector<Vertex> v = vertices_of(file.data());
    ASSERT_EQ((int)v.size(), c.vertices) << c.file;
    // The index just past the last range must give nothing, which rules out extra ranges.
    EXPECT_EQ(range_of(file.data(), c.ranges), "none") << c.file;
    EXPECT_EQ(range_of(file.data(), -1), "none") << c.file;
    for (int n = 0; n < c.ranges; n++) {
      const MeshFile *m = mesh_range(file.data(), n);
      ASSERT_NE(m, nullptr) << c.file;
      EXPECT_EQ(u32_at(m + 8), 4u) << c.file;  // GL_TRIANGLES
      EXPECT_EQ(range_of(file.data(), n), std::to_string(c.range[n].first) + "+" +
                                              std::to_string(c.range[n].count));
      expect_range(c, v, c.range[n]);
    }
  }
}

// True for multiples of 1/256, negative ones included: 0.5 gives 128 and passes, 0.3 gives 76.8,
// which is 0.2 from the nearest whole number, and fails.
static bool on_steps(double x) { return fabs(x * 256 - floor(x * 256 + 0.5)) < 1e-4; }

TEST(MeshModels, NormalsAndWindingAgree) {
  for (const ModelCase &c : model_cases) {
    Bytes file = asset_bytes(c.file);
    std::vector<Vertex> v = vertices_of(file.data());
    ASSERT_EQ((int)v.size(), c.vertices) << c.file;
    for (int i = 0; i < c.vertices; i++) {
      // Components held to steps of 1/256 seldom make a length of exactly 1, hence the tolerance.
      EXPECT_NEAR(sqrt(dot(v[i].n, v[i].n)), 1.0, 0.003) << c.file << " vertex " << i;
      EXPECT_TRUE(on_steps(v[i].s) && on_steps(v[i].t)) << c.file << " vertex " << i;
      EXPECT_TRUE(on_steps(v[i].n.x) && on_steps(v[i].n.y) && on_steps(v[i].n.z))
          << c.file << " vertex " << i;
    }
    // One pass over all ranges works because each starts at a multiple of 3 (0, 84, 150), so
    // corner j of triangle k is vertex 3 * k + j.
    std::vector<Triangle> tris = triangles_of(v, 0, c.vertices);
    for (int k = 0; k < (int)tris.size(); k++) {
      EXPECT_GT(sqrt(dot(tris[k].face, tris[k].face)), 1e-6) << c.file << " triangle " << k;
      // Each corner's normal must lie on the same side as the winding's face vector, or lighting
      // and back-face culling would disagree about the front.
      for (int j = 0; j < 3; j++)
        EXPECT_GT(dot(tris[k].face, v[3 * k + j].n), 0) << c.file << " triangle " << k;
    }
  }
}

// The room is closed and faces inwards: every ray from the viewer's place
// meets a triangle that faces it.
TEST(MeshModels, ShellIsClosedAroundTheViewer) {
  Bytes file = asset_bytes("shell.mesh");
  std::vector<Vertex> v = vertices_of(file.data());
  ASSERT_EQ(v.size(), 972u);
  std::vector<Triangle> tris = triangles_of(v, 0, 972);
  const V3 eyes[] = {{0.013, -0.5, 0.021}, {-0.3, -0.49, 0.087}};
  for (V3 eye : eyes)
    for (int i = 0; i < 600; i++)
      ASSERT_EQ(ray_meets_front(eye, direction(i, 600), tris), 1) << "ray " << i;
  for (const Vertex &x : v) {
    EXPECT_EQ(fabs(x.n.x) + fabs(x.n.y) + fabs(x.n.z), 1.0);  // axis-aligned
    // Adding 10 moves the range -10 to 10 to 0 to 20, so fmod never sees a negative value. The
    // coordinates that pass are -10, -6, -2, 2, 6 and 10.
    for (int axis = 0; axis < 3; axis++)  // on the 4-unit grid of cells and depths
      EXPECT_EQ(fmod(coord(x.p, axis) + 10.0, 4.0), 0.0);
  }
}

// Box with lid, star and tree are closed and face outwards: rays from outside
// aimed at them meet a triangle that faces them first.
TEST(MeshModels, BoxAndTreeFaceOutwards) {
  // Rays start on a sphere of radius distance, well outside the model, and aim at points on a
  // sphere of radius spread around the same centre. The two tree ranges are tested apart, so that
  // neither can hide the other; the box's 168 vertices take in both of its ranges.
  struct Case {
    const char *file;
    int first, count;
    V3 centre;
    double distance, spread;
  } cases[] = {
    {"box.mesh", 0, 168, {0, 0.05, 0}, 4, 0.45},
    {"tree.mesh", 0, 150, {-0.08, 22.65, 0.05}, 10, 1.0},
    {"tree.mesh", 150, 1434, {-0.08, 10, 0.05}, 40, 6.0},
  };
  for (const Case &c : cases) {
    Bytes file = asset_bytes(c.file);
    std::vector<Vertex> v = vertices_of(file.data());
    ASSERT_GE((int)v.size(), c.first + c.count);
    std::vector<Triangle> tris = triangles_of(v, c.first, c.count);
    int hits = 0;
    for (int i = 0; i < 400; i++) {
      // Index 399 - i has the opposite y of index i, so a ray starting high aims low.
      V3 from = direction(i, 400), aim = direction(399 - i, 400);
      V3 o = {c.centre.x + from.x * c.distance, c.centre.y + from.y * c.distance,
              c.centre.z + from.z * c.distance};
      V3 target = {c.centre.x + aim.x * c.spread, c.centre.y + aim.y * c.spread,
                   c.centre.z + aim.z * c.spread};
      V3 d = sub(target, o);
      int met = ray_meets_front(o, d, tris);
      // A miss (-1) is allowed, since some rays pass beside the model; only meeting a back face
      // first is an error.
      EXPECT_NE(met, 0) << c.file << " ray " << i;
      hits += met == 1;
    }
    EXPECT_GT(hits, 200) << c.file;  // most rays hit: the test is not vacuous
  }
}
