/*
 * Gives the on-screen name of a trick in the current language. The table is keyed by the catalog
 * name and, being a TextTable, also joins the shared list of tables. The overload for a TrickInfo
 * passes its Name to the one for plain text, so both follow the same path.
 */
#include "ui/TrickNames.h"

#include "data/TrickInfo.h"
#include "ui/Texts.h"

namespace {
// Keyed by the catalog name; Japanese keeps the catalog's own name.
const TextTable kTrickNames("TrickNames",
                            {
                                {"360前体转身", "360前体转身", "360 DRAGON FLIP"},
                                {"超级帅哥", "超级帅哥", "SUPER DUDE"},
                                {"前体转身", "前体转身", "FORWARD FLIP"},
                                {"前脚IMPOSSIBLE", "前脚IMPOSSIBLE", "FRONT FOOT IMPOSSIBLE"},
                                {"360二次转身", "360二次转身", "360 DOUBLE FLIP"},
                                {"空中行走", "空中行走", "AIR WALK"},
                                {"尾部行走", "尾部行走", "TAIL WALK"},
                                {"双脚离板", "双脚离板", "NO FOOT"},
                                {"不可能的", "不可能的", "IMPOSSIBLE"},
                                {"怪兽 翻转", "怪兽 翻转", "MONSTER FLIP"},
                                {"噩梦 翻转", "噩梦 翻转", "NIGHTMARE FLIP"},
                                {"360 翻转", "360 翻转", "360 FLIP"},
                                {"360 向内脚跟翻转", "360 向内脚跟翻转", "360 INWARD HEEL FLIP"},
                                {"360硬翻转", "360硬翻转", "360 HARD FLIP"},
                                {"LASER 翻转", "LASER 翻转", "LASER FLIP"},
                                {"POP SHOVEIT 底部翻转", "POP SHOVEIT 底部翻转", "POP SHOVEIT UNDER FLIP"},
                                {"四角翻转", "四角翻转", "QUAD HEEL FLIP"},
                                {"四圈翻转", "四圈翻转", "QUAD KICK FLIP"},
                                {"NOSE抓板", "NOSE抓板", "NOSE GRAB"},
                                {"TAIL抓板", "TAIL抓板", "TAIL GRAB"},
                                {"MELON抓板", "MELON抓板", "MELON GRAB"},
                                {"MUTE抓板", "MUTE抓板", "MUTE GRAB"},
                                {"Stalefish抓板", "Stalefish抓板", "STALEFISH GRAB"},
                                {"后手抓板", "后手抓板", "INDY GRAB"},
                                {"豚跃", "豚跃", "OLLIE"},
                                {"翘板滑行", "翘板滑行", "CASPER SLIDE"},
                                {"侧立滑行", "侧立滑行", "PRIMO SLIDE"},
                                {"翻板滑行", "翻板滑行", "DARK SLIDE"},
                                {"次板头", "次板头", "NOSE GRIND"},
                                {"次板尾", "次板尾", "TAIL GRIND"},
                                {"骑肋", "骑肋", "50-50 GRIND"},
                                {"次桥", "次桥", "BOARD SLIDE"},
                                {"棺材次桥", "棺材次桥", "COFFIN SLIDE"},
                                {"棺材跳", "棺材跳", "COFFIN JUMP"},
                            });
}  // namespace

// Japanese returns before the table is consulted. Otherwise the name must match an id byte for
// byte, spaces included: "360 翻转" becomes "360 FLIP", while the same words without the space would
// come back unchanged. It calls find instead of the table's call operator because a missing name
// is normal here and must not be logged as a missing text.
std::string TrickDisplayName(const std::string& catalogName) {
  if (Texts::IsJapanese()) return catalogName;
  if (const TextEntry* e = kTrickNames.find(catalogName.c_str())) return e->en;
  return catalogName;  // the catalog's Latin names are English already
}

// The language is read on each call, so a name already placed in a label keeps its old language
// until it is asked for again.
std::string TrickDisplayName(const TrickInfo& trick) { return TrickDisplayName(trick.Name); }
