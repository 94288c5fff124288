/*
 * Records when the run started and reads the working directory.
 */
#include "driver/start_up.h"

#include <unistd.h>

#include <ctime>

void recordStartTime(TRunOptions& run) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[81];
  // The year is printed as "20" plus two digits; when the text does not fit, strTime stays empty.
  if (std::strftime(text, sizeof text, "%d/%m/20%y at %H:%M:%S", &local) == 0) text[0] = '\0';
  run.switches.strTime = text;
  gettimeofday(&run.startTime, nullptr);
}

std::string currentDirectory() {
  char buffer[999];
  // An empty string means getcwd failed, for example on a path longer than the buffer.
  if (!getcwd(buffer, sizeof buffer)) return std::string();
  return buffer;
}
