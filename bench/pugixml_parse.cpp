// The floor of opening an XML session as a whole process: a default pugixml parse of
// the file and nothing else.
//   pugixml_parse FILE     exit status 0 when the file parsed
#include <cstdio>
#include <pugixml.hpp>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pugixml_parse FILE\n");
    return 2;
  }
  pugi::xml_document doc;
  const pugi::xml_parse_result result = doc.load_file(argv[1]);
  if (!result) {
    std::fprintf(stderr, "pugixml_parse: %s\n", result.description());
    return 1;
  }
  return 0;
}
