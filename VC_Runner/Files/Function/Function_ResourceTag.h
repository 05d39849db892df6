// The asset-tag built-ins: assets by tag (tag_get_asset_ids, tag_get_assets) and the tags of one
// asset (asset_get_tags, asset_add_tags, asset_remove_tags, asset_has_tags, asset_has_any_tag,
// asset_clear_tags), over the tag store.
#pragma once

#include "Function/Function_Resource.h"

// The 8 built-ins, by name: the "Resource.." family registers them in its order.
ResourceBuiltinList ResourceTag_Builtins();
