// Section readers of the map file and its page files: node map, subsystem
// dimensions, local subsystems, radio links, initial voltages, branches,
// modified-nodal-analysis groups, storage initial values and the control map;
// and the node-number mapping that every reader of a page uses.
#pragma once

#include <string>
#include <string_view>

#include "storage/rt_array.hpp"

namespace korva {

// Node map and subsystem sections.
void NODELKUP(int32& map_base, int32& subsys_base, int32& cscs_offset, int32& cscr_offset);
void READSSDIM();
void SETSUBS();
void SET_RADIO();
void RDVOLTS(int32& map_base);
void WRITESSYSDIM(int32 unit);

// Node-number mapping of a page.
void KORVA_NODE(int32& base, int32& node, int32& mapped);
int32 SSNUM(int32& base, int32& node);
void CHECKSSN(int32& ss);
int32 NODENUM(int32& base, int32& node);

// Branches.
void RDBRS(int32& map_base);
void BRPARM(std::string& text, int32 ss, int32 br, int32& node1, int32& node2, f64& r, f64& l, f64& c, f64& e,
            f64& i, f64& v);
void RDBRNODES(const std::string& text, int32& node1, int32& node2);

// Modified-nodal-analysis groups.
void KORVA_MANA(int32& map_base);

// Storage initial values and control map.
void RDSTOX();
void RDCXMAPPING();

}  // namespace korva
