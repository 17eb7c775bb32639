/*
 * Keeps the import defaults of one company in a TConfig named from its key, loading and saving the
 * whole property tree through TConfig and reading or writing single values in it. The reader is
 * set to create properties on seek, so SetValue can write any name, while GetValue turns that off
 * for its own search so that an unknown name raises instead of being added.
 * GetPadroesImportPedidoNota keeps one object at a time.
 */
#include "padroesimportpedidonota.h"

#include "config.h"
#include "grxmlprop.h"
#include "grxmlreader.h"
#include "kxexception.h"

TPadroesImportPedidoNota::TPadroesImportPedidoNota(int empresa)
    : m_config(std::make_unique<TConfig>(NomeConfig(empresa)))
{
    m_config->Reader()->SetCreateOnSeek(true);
}

TPadroesImportPedidoNota::~TPadroesImportPedidoNota() = default;

QString TPadroesImportPedidoNota::NomeConfig(int empresa)
{
    // Company 3 gives "PADROES_IMPORT_PEDIDONOTA#3".
    return QStringLiteral("PADROES_IMPORT_PEDIDONOTA#%1").arg(empresa).toUpper();
}

QString TPadroesImportPedidoNota::Nome() const
{
    return m_config->Name();
}

void TPadroesImportPedidoNota::Load()
{
    TConfig::LoadSettings(m_config->Name(), m_config->Reader());
}

void TPadroesImportPedidoNota::Save()
{
    TConfig::SaveSettings(m_config->Name(), m_config->Reader());
}

QVariant TPadroesImportPedidoNota::GetValue(const QString& nome)
{
    TGRXMLReader* reader = m_config->Reader();
    const bool cria = reader->CreateOnSeek();
    // The previous setting is restored before the missing-name check, so it still holds when the
    // method raises.
    reader->SetCreateOnSeek(false);
    TGRXMLProp* prop = reader->FindProp(nome);
    reader->SetCreateOnSeek(cria);
    if (!prop)
        throw EKxError(TConfig::MissingParameterMessage(nome));
    return prop->GetTypedValue(prop->ValueType());
}

void TPadroesImportPedidoNota::SetValue(const QString& nome, const QString& tipo, const QVariant& valor)
{
    m_config->Reader()->ForceProp(nome)->SetTypedValue(tipo, valor);
}

void TPadroesImportPedidoNota::Reset()
{
    m_config->Reader()->Reset();
}

TPadroesImportPedidoNota* GetPadroesImportPedidoNota(int empresa)
{
    static std::unique_ptr<TPadroesImportPedidoNota> guardado;
    // A different company replaces the kept object, so a pointer taken for the old company no
    // longer points to a live object.
    if (!guardado || guardado->Nome() != TPadroesImportPedidoNota::NomeConfig(empresa))
        guardado = std::make_unique<TPadroesImportPedidoNota>(empresa);
    return guardado.get();
}
