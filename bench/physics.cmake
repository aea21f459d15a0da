# Physics step cost in a world shaped like ours, against raw Bullet stepping the same world.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
add_executable(bench_physics physics_bench.cpp)
target_link_libraries(bench_physics PRIVATE benchmark::benchmark PkgConfig::BULLET)
sky_link_whole(bench_physics platform_path platform_physics)
sky_defaults(bench_physics)
