// The fixed parts of the NEXUS tree files: the header of a trees block, with the
// comment naming the program that wrote it, and the line closing the block.
#pragma once

#include <iosfwd>

void write_PAUP_trees_section_header(std::ostream& out);
void write_PAUP_end(std::ostream& out);
