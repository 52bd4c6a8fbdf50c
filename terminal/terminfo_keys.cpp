/*
 * Pairs the key strings of a terminfo entry with PC scan codes in a local table, then teaches the
 * non-empty ones to a LearntKeys, in table order, as extended keys.
 */
#include "terminal/terminfo_keys.h"

#include <string>

#include "console/pc_keys.h"

namespace tally {

LearntKeys learnt_keys(const TerminfoKeys& keys) {
  LearntKeys learnt;
  // The strings are held by reference, so the table is good only while keys lives; function counts
  // from 0, so function[4] goes with scan_f5.
  const struct {
    const std::string& sequence;
    int scan_code;
  } named[] = {
      {keys.insert, scan_insert},       {keys.delete_key, scan_delete},
      {keys.home, scan_home},           {keys.end, scan_end},
      {keys.page_up, scan_page_up},     {keys.page_down, scan_page_down},
      {keys.up, scan_up},               {keys.down, scan_down},
      {keys.left, scan_left},           {keys.right, scan_right},
      {keys.function[0], scan_f1},      {keys.function[1], scan_f2},
      {keys.function[2], scan_f3},      {keys.function[3], scan_f4},
      {keys.function[4], scan_f5},      {keys.function[5], scan_f6},
      {keys.function[6], scan_f7},      {keys.function[7], scan_f8},
      {keys.function[8], scan_f9},      {keys.function[9], scan_f10},
      {keys.function[10], scan_f11},    {keys.function[11], scan_f12},
  };
  for (const auto& key : named)
    if (!key.sequence.empty()) learnt.learn(key.sequence, extended_key(key.scan_code));
  return learnt;
}

}  // namespace tally
