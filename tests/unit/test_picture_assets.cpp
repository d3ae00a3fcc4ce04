// test_picture_assets.cpp -- the photograph, the face and the logo: sizes and what the scenes rely on
#include <gtest/gtest.h>

#include "assets/assets.h"

TEST(PictureAssets, SizesMatchTheirTiles) {
  EXPECT_EQ(640u * 480u * 3u, photo_image_size);
  EXPECT_EQ(128u * 128u * 3u, face_image_size);
  EXPECT_EQ(320u * 32u, logo_image_size);
}

// The scroller's black lines are drawn over this part of the photograph.
TEST(PictureAssets, PhotographIsWhiteUnderTheTextColumn) {
  int off_white = 0;
  for (int y = 80; y < 480; y++)
    for (int x = 0; x <= 216; x++)
      for (int c = 0; c < 3; c++) off_white += photo_image[(y * 640 + x) * 3 + c] != 255;
  EXPECT_EQ(0, off_white);
}

TEST(PictureAssets, PhotographRightSideIsAPictureNotPaper) {
  int white = 0;
  for (int y = 0; y < 480; y++)
    for (int x = 320; x < 640; x++) {
      const unsigned char *p = photo_image + (y * 640 + x) * 3;
      white += p[0] == 255 && p[1] == 255 && p[2] == 255;
    }
  EXPECT_LT(white, 320 * 480 / 100);
}

TEST(PictureAssets, FaceIsMostlyBlack) {
  int black = 0;
  for (int i = 0; i < 128 * 128; i++)
    black += face_image[i * 3] == 0 && face_image[i * 3 + 1] == 0 && face_image[i * 3 + 2] == 0;
  EXPECT_GT(black, 128 * 128 * 80 / 100);
  EXPECT_LT(black, 128 * 128 * 95 / 100);
}

TEST(PictureAssets, LogoIsBlackAndWhiteOnly) {
  int white = 0, other = 0;
  for (unsigned i = 0; i < logo_image_size; i++) {
    white += logo_image[i] == 255;
    other += logo_image[i] != 0 && logo_image[i] != 255;
  }
  EXPECT_EQ(0, other);
  EXPECT_GT(white, 0);
  // Its letters reach both ends: the logo is drawn across the whole screen width.
  int left = 0, right = 0;
  for (int y = 0; y < 32; y++) left += logo_image[y * 320] == 255, right += logo_image[y * 320 + 318] == 255;
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
}
