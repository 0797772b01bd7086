#include "device/DeviceFileUse.h"

#include "platform/FileReplacement.h"

UnusableFile UnusableDeviceFile(const std::string& path) {
  std::string target;
  const ReplaceRefusal why = ResolveReplaceTarget(path, &target);
  if (why != ReplaceRefusal::ForeignLink && why != ReplaceRefusal::NotRegular) return {};
  return {path, why};
}

UnusableFile FirstUnusableDeviceFile(const std::vector<std::string>& paths) {
  for (const std::string& path : paths)
    if (UnusableFile file = UnusableDeviceFile(path)) return file;
  return {};
}

std::string UnusableFileMessage(const UnusableFile& file, const UnusableFileTexts& texts) {
  if (!file) return {};
  return file.path + (file.why == ReplaceRefusal::ForeignLink ? texts.foreignLink : texts.notRegular);
}
