<?xml version="1.0" encoding="UTF-8"?>

<PlinthVanta_GLOBAL_SETTINGS Animation="1" Brightness="0.0" Contrast="0.0" DisableSidechain="0"
                             WindowSize="1.0"/>
