#pragma once

#include <QIcon>

// The 16 by 16 icons of the part list, drawn in code and made once. The index is the image index the list
// stores per cell: 0 part of an unknown region, 1 block, 2 starter, 3 spinner, 4 accessory, 5 Engine part,
// 6 Body part, 7 RGear part, 8 attach mark, 9 remove mark, 10 shared-set mark, 11 ignition-sound mark.
namespace PartIcons {

constexpr int kUnknownRegion = 0;
constexpr int kEngine = 5;
constexpr int kBody = 6;
constexpr int kRGear = 7;
constexpr int kAttachMark = 8;
constexpr int kRemoveMark = 9;
constexpr int kSetMark = 10;
constexpr int kSoundMark = 11;
constexpr int kCount = 12;

const QIcon& Icon(int index);

}  // namespace PartIcons
