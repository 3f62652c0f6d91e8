select date '2025-01-01' + level - 1 from dual connect by level <= 31
