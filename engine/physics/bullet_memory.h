#pragma once

namespace engine {

// Bullet's memory from free lists by size: a block Bullet lets go of (a collision object, a
// broadphase node, a contact) is kept for the next one of its size, so objects added and removed
// during play reuse memory instead of asking the system allocator each time. Blocks larger than
// a kilobyte go straight to the system. Installed once, before the physics world is made; a
// program that never calls it keeps Bullet's own allocator.
void UsePooledBulletMemory();

// Blocks the pooled allocator has taken from the system so far: what did not come from a free
// list. Steady play leaves it unchanged.
long BulletBlocksFromSystem();

}  // namespace engine
