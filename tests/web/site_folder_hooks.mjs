// Module resolution for site_folder.mjs: a sharing script's "./NAME.js" that is not in
// platform/web/sharing is platform/web/host's NAME.js.
export async function resolve(specifier, context, nextResolve) {
    try {
        return await nextResolve(specifier, context);
    } catch (error) {
        const fromSharing = context.parentURL?.includes("/platform/web/sharing/");
        if (error.code !== "ERR_MODULE_NOT_FOUND" || !fromSharing || !specifier.startsWith("./")) {
            throw error;
        }
        return nextResolve(new URL(`../host/${specifier.slice(2)}`, context.parentURL).href,
            context);
    }
}
