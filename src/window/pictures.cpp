// The tool-button pictures and the window icon.
