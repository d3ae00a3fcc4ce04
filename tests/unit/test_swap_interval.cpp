// test_swap_interval.cpp -- the swap interval the window asks for: late tearing (-1) where the window system lists it, 1 elsewhere
#include "platform/platform.h"
#include "platform/platform_test.h"
#include "tests/support/desktop.h"
#include <gtest/gtest.h>
#include <stdlib.h>

// Mesa's software GLX, the only X driver on a machine without a GPU, lists no swap control and
// SDL takes no interval there, so the choice is seen through SDL's Wayland driver, which keeps
// whatever it is asked for. The GLX lists are pretended; null is the Wayland client's own, none.
struct ListCase {
  const char *name;
  const char *list;
  int interval;
};

static const ListCase list_cases[] = {
    {"no list", NULL, 1},
    {"swap control without late tearing", "GLX_EXT_swap_control GLX_MESA_swap_control GLX_SGI_swap_control", 1},
    {"late tearing at the list's end", "GLX_EXT_swap_control GLX_EXT_swap_control_tear", -1},
    {"late tearing at the list's start", "GLX_EXT_swap_control_tear GLX_EXT_swap_control GLX_OML_swap_method", -1},
    {"a longer name that begins with late tearing's", "GLX_EXT_swap_control GLX_EXT_swap_control_tearing", 1},
    {"a longer name that ends with late tearing's", "GLX_EXT_swap_control XGLX_EXT_swap_control_tear", 1},
};

// The window's interval right after it is made, and again after a context shared with it, as
// SDL's EGL sets the interval back to 0 with each new context.
TEST(SwapInterval, LateTearingWhereTheWindowSystemListsItAndOneElsewhereAlsoAfterASharedContext) {
  Desktop desktop = desktop_start(640, 480);
  ASSERT_FALSE(desktop.output.empty());
  setenv("XDG_RUNTIME_DIR", desktop.runtime_dir.c_str(), 1);
  setenv("WAYLAND_DISPLAY", desktop.socket.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "wayland", 1);
  unsetenv("DISPLAY");
  window_set_hidden(1);
  window_class_register();
  for (const ListCase &c : list_cases) {
    window_extensions_pretend(c.list);
    ASSERT_TRUE(window_create(640, 480, 32, 0, "we are gzrm44tokqlwe")) << c.name << ": " << platform_last_error();
    EXPECT_EQ(window_swap_interval(), c.interval) << c.name << ", the window's context";
    EXPECT_NE(gl_context_create_shared(), (GlContext)NULL) << c.name;
    EXPECT_EQ(window_swap_interval(), c.interval) << c.name << ", after a shared context";
    window_destroy();
  }
  window_extensions_pretend(NULL);
  window_class_unregister();
  desktop_stop(&desktop);
}
