// The json-c peer's tree for printing: a parsed tree copied with its numbers made anew. The tokener
// keeps each number's text and prints that back, which would leave the peer no number to format.
#pragma once

#include <cstddef>
#include <json-c/json.h>

// The copy of `node` with every number new; the caller puts the copy when done.
inline json_object* JsonFreshNumbers(json_object* node)
{
    switch (json_object_get_type(node))
    {
        case json_type_double:
            return json_object_new_double(json_object_get_double(node));
        case json_type_int:
            return json_object_new_int64(json_object_get_int64(node));
        case json_type_array:
        {
            json_object* array = json_object_new_array();
            for (size_t i = 0; i < json_object_array_length(node); ++i)
                json_object_array_add(array, JsonFreshNumbers(json_object_array_get_idx(node, i)));
            return array;
        }
        case json_type_object:
        {
            json_object* object = json_object_new_object();
            json_object_object_foreach(node, key, child)
                json_object_object_add(object, key, JsonFreshNumbers(child));
            return object;
        }
        default:
            return json_object_get(node);
    }
}
