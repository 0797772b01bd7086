/*
 * Turns the replacement check of FileReplacement into the device-file refusal. A message joins the
 * refused path with the window's words, or with English ones.
 */
#include "device/DeviceFileUse.h"

#include "platform/FileReplacement.h"

UnusableFile UnusableDeviceFile(const std::string& path) {
  std::string target;
  const ReplaceRefusal why = ResolveReplaceTarget(path, &target);
  // Every other outcome, a missing file included, gives an empty result, which means usable.
  if (why != ReplaceRefusal::ForeignLink && why != ReplaceRefusal::NotRegular) return {};
  return {path, why};
}

UnusableFile FirstUnusableDeviceFile(const std::vector<std::string>& paths) {
  // Stops at the first refusal, so later paths are not checked.
  for (const std::string& path : paths)
    if (UnusableFile file = UnusableDeviceFile(path)) return file;
  return {};
}

std::string UnusableFileMessage(const UnusableFile& file, const UnusableFileTexts& texts) {
  if (!file) return {};
  const bool link = file.why == ReplaceRefusal::ForeignLink;
  const char* text = link ? texts.foreignLink : texts.notRegular;
  // The start-up reads the device's files before it knows the language: English then.
  if (!text || !*text)
    text =
        link ? " cannot be used: it is a link that another user made." : " cannot be used: it is not a regular file.";
  return file.path + text;
}
