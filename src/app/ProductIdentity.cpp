/*
 * Copies the build's product constants into the one ProcessState the process shares and derives
 * display text from them. The strings start empty, so loadProductIdentity() has to run before they
 * are read.
 */
#include "app/ProductIdentity.h"

#include "app/ProductInfo.h"

QString ProductIdentity::versionText() const
{
    // Joined as text, not numbers, so "2" and "02" give "2.02" with the zero kept.
    return versionMajor + QLatin1Char('.') + versionMinor;
}

QString ProductIdentity::webAddressUrl() const
{
    if (webAddress.contains(QLatin1String("://")))
        return webAddress;
    return QLatin1String("http://") + webAddress;
}

ProcessState &processState()
{
    static ProcessState state;
    return state;
}

const ProductIdentity &loadProductIdentity()
{
    ProcessState &state = processState();
    state.identity.productName = QString::fromUtf8(ProductInfo::productName);
    state.identity.companyName = QString::fromUtf8(ProductInfo::companyName);
    state.identity.webAddress = QString::fromUtf8(ProductInfo::webAddress);
    state.identity.versionMajor = QString::fromUtf8(ProductInfo::versionMajor);
    state.identity.versionMinor = QString::fromUtf8(ProductInfo::versionMinor);
    return state.identity;
}
