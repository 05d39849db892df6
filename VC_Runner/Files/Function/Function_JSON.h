// The JSON built-ins of the "File.." family: json_stringify and json_parse (script values), and
// json_encode and json_decode (a ds_map and the maps and lists it names).
#pragma once

// Registers json_stringify, json_parse, json_encode and json_decode, in that order.
void InitJSONFunctions();
