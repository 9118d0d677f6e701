<?xml version="1.0" encoding="UTF-8"?>

<BRIGHTMOSS_GLOBAL_SETTINGS BM-pn1="0" Name="a&nbsp;b"/>
