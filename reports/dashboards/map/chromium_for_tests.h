#pragma once
// Tests only: headless Chromium over a local file with the network shut,
// answering the DOM after load, the console's uncaught errors, or a PNG.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace kuv::Reports::Testing {

struct TChromiumRun {
  int Status = -1;
  std::string Dom;
  // The console lines reporting an uncaught script error.
  std::string ScriptErrors;
};

inline std::string ChromiumSlurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// folder holds the profile and the logs; what asks for the output:
// "--dump-dom" or "--screenshot=<png> --window-size=W,H".
inline TChromiumRun RunChromium(const std::string& file, const std::string& folder, const std::string& what) {
  const std::string log = folder + "/chromium.log";
  const std::string out = folder + "/chromium.out";
  const std::string command = "chromium --headless --no-sandbox --disable-gpu --no-first-run "
                              "--disable-background-networking --proxy-server=127.0.0.1:9 "
                              "--host-resolver-rules='MAP * ~NOTFOUND' --enable-logging=stderr --v=0 "
                              "--user-data-dir=" + folder + "/chromium " + what + " file://" + file + " >" + out +
                              " 2>" + log;
  TChromiumRun run;
  run.Status = std::system(command.c_str());
  run.Dom = ChromiumSlurp(out);
  std::istringstream lines(ChromiumSlurp(log));
  for (std::string line; std::getline(lines, line);)
    if (line.find("CONSOLE") != std::string::npos && line.find("Uncaught") != std::string::npos)
      run.ScriptErrors += line + "\n";
  return run;
}

inline int CountOf(const std::string& text, const std::string& what) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
  return count;
}

}  // namespace kuv::Reports::Testing
