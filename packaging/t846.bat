REM レイヤグループ・レイヤ別に線色を変換します
@echo off
REM #jww
REM #cd
REM #zw
REM #zz
REM #zc
REM #h1
REM #hc 線色を変える図形を範囲選択してください（文字も変えるときは終点を右クリック）
REM #g1
REM #ht10
REM #gn
REM #e
"%~dp0t846.exe"
