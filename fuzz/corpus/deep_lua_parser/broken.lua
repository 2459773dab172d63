x = = 1 f()
if x y then f() end g()
for i 1, 2 do f() end g()
local function f() x = end g()
f() end until else
x = 3a .. "\q" .. [[open
