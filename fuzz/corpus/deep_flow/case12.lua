function f(x) if x == "-q" then end end
function g() f("abc") end
