// Empty translation unit of the layer checks: each check links one folder
// library, whole, into a shared object that may use only the layers below it.
