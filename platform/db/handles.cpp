// placeholder until the handle table lands
