<?xml version="1.0" encoding="UTF-8"?>

<PlinthVanta_GLOBAL_SETTINGS Animation="0" Brightness="0.25" WindowSize=