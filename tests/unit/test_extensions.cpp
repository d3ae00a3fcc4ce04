// test_extensions.cpp -- matching extension names in the driver's and the window system's lists
#include "gfx/extensions.h"
#include "platform/platform.h"
#include "tests/support/gl_fixture.h"

// Pins down two rules for finding a name in a space-separated extension list, first on literal
// strings and then on the list of the running GL driver. The exact rule wants a whole token, while
// the looser one also accepts a name that is only the end of a token. Each table row runs through
// both matchers, so a row whose two results differ shows where the rules part.
struct MatchCase {
  const char *what;
  const char *list;
  const char *name;
  int whole;   // token_equal_in_list: the exact form has_gl_extension uses
  int listed;  // token_in_list: the form of gl_extension_listed and the window list
};

// The loose search goes on behind a failed match, not one character later. In "aaa b" the name
// "aa" matches at 0 but an "a" follows; going on from 2 misses the match at 1, which ends at the
// space. In "GL_XGL_X" it goes on from 4 and finds the second GL_X at the end.
static const MatchCase match_cases[] = {
    {"last token, no trailing space", "GL_A GL_ARB_texture_cube_map", "GL_ARB_texture_cube_map", 1, 1},
    {"last token, trailing space", "GL_A GL_ARB_texture_cube_map ", "GL_ARB_texture_cube_map", 1, 1},
    {"first token", "GL_ARB_texture_cube_map GL_B", "GL_ARB_texture_cube_map", 1, 1},
    {"only token", "GL_ARB_texture_cube_map", "GL_ARB_texture_cube_map", 1, 1},
    {"suffix of a token", "GL_A GL_ARB_texture_cube_map GL_B", "texture_cube_map", 0, 1},
    {"mipmap suffix", "GL_ARB_multitexture GL_SGIS_generate_mipmap", "SGIS_generate_mipmap", 0, 1},
    {"prefix of a token", "GL_A GL_ARB_texture_cube_map GL_B", "GL_ARB_texture", 0, 0},
    {"prefix, then whole later", "GL_ARB_texture_cube_map_array GL_ARB_texture_cube_map", "GL_ARB_texture_cube_map", 1, 1},
    {"prefix, whole later, space", "GL_X_array GL_X ", "GL_X", 1, 1},
    {"only as a prefix, twice", "GL_X_a GL_X_b", "GL_X", 0, 0},
    {"search resumes after the match", "GL_XGL_X", "GL_X", 0, 1},
    {"overlap hidden by the resume", "aaa b", "aa", 0, 0},
    {"different case", "GL_ARB_texture_cube_map", "gl_arb_texture_cube_map", 0, 0},
    {"longer than every token", "GL_A GL_B", "GL_ABC", 0, 0},
    {"empty list", "", "GL_A", 0, 0},
    {"absent list", NULL, "GL_A", 0, 0},
    {"empty name, no empty token", "GL_A GL_B", "", 0, 0},
    {"empty name, double space", "GL_A  GL_B", "", 1, 0},
};

TEST(ExtensionMatchTest, TableOfLists) {
  for (const MatchCase &c : match_cases) {
    EXPECT_EQ(token_equal_in_list(c.list, c.name), c.whole) << c.what;
    EXPECT_EQ(token_in_list(c.list, c.name), c.listed) << c.what;
  }
}

// The driver's list can only be read with a GL context, which the table test does without.
class GlExtensionTest : public GlTest {};

// Mesa's list holds GL_ARB_texture_cube_map and GL_ARB_texture_cube_map_array.
TEST_F(GlExtensionTest, DriverListFollowsBothRules) {
  EXPECT_EQ(has_gl_extension("GL_ARB_texture_cube_map"), 1);
  EXPECT_EQ(has_gl_extension("texture_cube_map"), 0);
  EXPECT_EQ(gl_extension_listed("texture_cube_map"), 1);
  // Both rules refuse a name that merely begins a longer token, here one that carries on with
  // "_cube_map".
  EXPECT_EQ(has_gl_extension("GL_ARB_texture"), 0);
  EXPECT_EQ(gl_extension_listed("GL_ARB_texture"), 0);
  EXPECT_EQ(has_gl_extension("GL_no_such_extension"), 0);
  EXPECT_EQ(gl_extension_listed("GL_no_such_extension"), 0);
}
