local a, b = 1, 'x'
local function f(x, ...) return x end
function a.b:c(y) self.y = y end
t = {1, x = 2; ["-gg"] = f, g(),}
for i = 1, 10, 2 do if i == 3 then break end end
for k, v in pairs(t) do goto continue ::continue:: end
repeat x = x - 1 until x < 0 or not y
while x do x = -a ^ b .. c // d | e & ~f << 1 >> 2 end
do o:m"s" o:m{} f{} f"s" (f)(1) end
if a then f() elseif b then g() else h() end
return
