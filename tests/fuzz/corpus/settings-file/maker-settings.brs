<?xml version="1.0" encoding="UTF-8"?>

<BRIGHTMOSS_GLOBAL_SETTINGS BM-AccelerateGUI="0" BM-LHMouse="1" BM-pn1="1"/>
