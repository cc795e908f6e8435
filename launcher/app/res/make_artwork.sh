#!/bin/sh
# Draws the launcher's splash picture and icon (ImageMagick); the results are committed, so this
# only needs running again to change them.
set -eu
cd "$(dirname "$0")"

# Splash, 458 x 222: two overlapping pages on the left, the name on the right; the version label
# (top right) and the progress bar (229,160) are drawn by the program over dark areas.
convert -size 458x222 gradient:'#13294b'-'#000000' \
  -fill '#1d3f6e' -stroke '#5b8fd0' -strokewidth 2 -draw 'roundrectangle 34,38 124,168 8,8' \
  -fill '#24508a' -stroke '#8cb8f0' -draw 'roundrectangle 84,58 174,188 8,8' \
  -stroke none -fill '#c9ddf7' \
  -draw 'rectangle 46,56 110,60' -draw 'rectangle 46,70 100,74' -draw 'rectangle 46,84 108,88' \
  -draw 'rectangle 96,76 160,80' -draw 'rectangle 96,90 150,94' -draw 'rectangle 96,104 158,108' \
  -fill '#f2b632' -draw 'rectangle 96,118 122,122' -draw 'rectangle 96,132 122,136' \
  -draw 'rectangle 46,112 76,116' \
  -fill white -font Helvetica-Bold -pointsize 34 -annotate +227+118 'Tessarinox' \
  -fill '#9fb6d6' -font Helvetica -pointsize 13 -annotate +229+140 'shared wording in text documents' \
  -fill '#6f86a6' -pointsize 11 -annotate +229+190 'Starting...' \
  -type TrueColor BMP3:splash.bmp

# Icon: a blue tile with two overlapping pages, at 16, 32 and 48 pixels.
convert -size 48x48 xc:none \
  -fill '#1f4f8f' -draw 'roundrectangle 1,1 46,46 8,8' \
  -fill '#c9ddf7' -draw 'rectangle 8,8 26,34' \
  -fill white -stroke '#1f4f8f' -strokewidth 2 -draw 'rectangle 19,14 38,40' \
  -stroke none -fill '#f2b632' -draw 'rectangle 23,20 34,22' -draw 'rectangle 23,26 34,28' \
  -fill '#1f4f8f' -draw 'rectangle 23,32 31,34' \
  -define icon:auto-resize=48,32,16 txlauncher.ico
