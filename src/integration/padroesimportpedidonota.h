#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class TConfig;

// The defaults of the note import for one company: what a supplier's file
// does not carry (operation, carrier, payment condition, IPI split, fiscal
// formula, physical operation, cost centre). An XML property tree in the
// settings row "PADROES_IMPORT_PEDIDONOTA#" + the company key; names are
// matched without regard to case.
class TPadroesImportPedidoNota final {
public:
    explicit TPadroesImportPedidoNota(int empresa);
    ~TPadroesImportPedidoNota();

    static QString NomeConfig(int empresa);
    QString Nome() const;

    // Reads the stored row (an empty tree when there is none).
    void Load();
    // Writes the tree with CONFIG_NAME; nothing when the stored text is the same.
    void Save();
    // Raises "-O parâmetro <nome> não existe \r\nna configuração do sistema."
    // for a parameter never saved.
    QVariant GetValue(const QString& nome);
    void SetValue(const QString& nome, const QString& tipo, const QVariant& valor);
    // Empties the tree before the screen writes every control again.
    void Reset();

private:
    std::unique_ptr<TConfig> m_config;
};

// The kept defaults: the same object while the company is the same.
TPadroesImportPedidoNota* GetPadroesImportPedidoNota(int empresa);
