// Keeps the core library non-empty whatever the tree holds.
namespace vorlane_build { int coreAnchor = 0; }
