#pragma once

// Ids 60..89 are the Online panels: the link is open while one of them is the current page.
constexpr int kOnlinePageFirst = 60;
constexpr int kOnlinePageLast = 89;
constexpr int kToolsPage = 120;

inline bool IsOnlinePage(int id) { return id >= kOnlinePageFirst && id <= kOnlinePageLast; }

// The link change that a page change from `previous` to `next` calls for: -1 none, else the
// argument of SetOfflineMode (0 online, 1 offline). The "Customer Support" view stays offline.
int OnlineRangeLinkSwitch(int previous, int next, int viewType);
