export const keepsToItself = true;
