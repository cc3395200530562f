// Failure texts of the graphics module, in the game's code page.
#pragma once

// "错误"
inline constexpr char GraphicsErrorTitle[] = "\xB4\xED\xCE\xF3";
// "Direct3D对象生成失败"
inline constexpr char DeviceObjectFailedText[] = "Direct3D\xB6\xD4\xCF\xF3\xC9\xFA\xB3\xC9\xCA\xA7\xB0\xDC";
// "Direct3D设置检查失败"
inline constexpr char DeviceCheckFailedText[] = "Direct3D\xC9\xE8\xD6\xC3\xBC\xEC\xB2\xE9\xCA\xA7\xB0\xDC";
// "Direct3D设置生成失败"
inline constexpr char DeviceCreateFailedText[] = "Direct3D\xC9\xE8\xD6\xC3\xC9\xFA\xB3\xC9\xCA\xA7\xB0\xDC";
// "画面文件读取失败"
inline constexpr char ImageReadFailedText[] =
    "\xBB\xAD\xC3\xE6\xCE\xC4\xBC\xFE\xB6\xC1\xC8\xA1\xCA\xA7\xB0\xDC";
// "Texture做成失败"
inline constexpr char TextureCreateFailedText[] = "Texture\xD7\xF6\xB3\xC9\xCA\xA7\xB0\xDC";
// "Texture复原失败"
inline constexpr char TextureRestoreFailedText[] = "Texture\xB8\xB4\xD4\xAD\xCA\xA7\xB0\xDC";
// "Texture的恢复过程失败"
inline constexpr char TextureRecreateFailedText[] =
    "Texture\xB5\xC4\xBB\xD6\xB8\xB4\xB9\xFD\xB3\xCC\xCA\xA7\xB0\xDC";

void ShowGraphicsError(const char* text);
