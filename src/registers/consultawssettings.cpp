#include "consultawssettings.h"

std::function<QString(const QString& key)> TConsultaWsSettings::Source;

const QString TConsultaWsSettings::Secao = QStringLiteral("CONSULTAS");
const QString TConsultaWsSettings::ChaveCep = QStringLiteral("CepWebService");
const QString TConsultaWsSettings::ChaveCnpj = QStringLiteral("CnpjWebService");
const QString TConsultaWsSettings::ChaveRegistroBoleto = QStringLiteral("RegistroBoletoWebService");
const QString TConsultaWsSettings::ChaveCambio = QStringLiteral("CambioWebService");
const QString TConsultaWsSettings::ChaveIndices = QStringLiteral("IndicesWebService");
const QString TConsultaWsSettings::ChaveNFSeSaoPaulo = QStringLiteral("NFSeSaoPauloWebService");
const QString TConsultaWsSettings::ChavePortalNFSe = QStringLiteral("NFSePortal");

namespace ConsultaWsSettingsImpl {

QString Valor(const QString& key)
{
    return TConsultaWsSettings::Source ? TConsultaWsSettings::Source(key).trimmed() : QString();
}

} // namespace ConsultaWsSettingsImpl

QString TConsultaWsSettings::EnderecoCep()
{
    return ConsultaWsSettingsImpl::Valor(ChaveCep);
}

QString TConsultaWsSettings::EnderecoCnpj()
{
    return ConsultaWsSettingsImpl::Valor(ChaveCnpj);
}

QString TConsultaWsSettings::EnderecoRegistroBoleto()
{
    return ConsultaWsSettingsImpl::Valor(ChaveRegistroBoleto);
}

QString TConsultaWsSettings::EnderecoCambio()
{
    return ConsultaWsSettingsImpl::Valor(ChaveCambio);
}

QString TConsultaWsSettings::EnderecoIndices()
{
    return ConsultaWsSettingsImpl::Valor(ChaveIndices);
}

QString TConsultaWsSettings::EnderecoNFSeSaoPaulo()
{
    return ConsultaWsSettingsImpl::Valor(ChaveNFSeSaoPaulo);
}

QString TConsultaWsSettings::EnderecoPortalNFSe()
{
    return ConsultaWsSettingsImpl::Valor(ChavePortalNFSe);
}
