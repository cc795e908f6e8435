// The program's one entry below main.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Banner, configuration path from the arguments, one study; the exit status 0 (success),
// 1 (a step failed, or the system ran out of memory or threads: the log is then saved as far as
// the study got) or -1 (configuration or message file unreadable).
[[nodiscard]] int runCollusion(const std::vector<std::string>& arguments);

class TStudy;
// The same with a study of another kind (a cluster run's).
int runCollusion(const std::vector<std::string>& arguments, const std::function<std::unique_ptr<TStudy>()>& makeStudy);
