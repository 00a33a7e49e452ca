// Stand-ins for the operations of the library half that loading calls. They go away when the user
// lists, the search index and the count caches arrive with their own definitions.
#include "app/AppState.h"

void AppState::reloadTags() {}

void AppState::reloadSmartCollections() {}

void AppState::dropRecordCaches() {}

void AppState::buildSearchIndex() {}
