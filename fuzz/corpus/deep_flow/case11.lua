function f() if GetUnitName(u) == "Footman" then end end
