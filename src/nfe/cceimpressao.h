#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

class QPagedPaintDevice;
class QPainter;

// The printed correction letter: drawn from the registered event as it is
// stored, with the issuer's header drawn above the correction. The event XML
// is only read.
class TCCeImpressao final {
public:
    struct TEmitente {
        QString Nome;
        QString Fone;      // digits as stored
        QString Endereco;
        QString Numero;
        QString Bairro;
        QString Cep;       // digits as stored
        QString Cidade;
        QString Uf;
    };

    // Raises a refusal when the text holds no correction letter.
    TCCeImpressao(const QByteArray& xmlEvento, const TEmitente& emitente);

    // The header lines as printed: name, phone, address, postal code and city.
    QStringList Cabecalho() const;
    QString Campo(const QString& nome) const { return m_campos.value(nome); }

    void Imprime(QPagedPaintDevice* dispositivo) const;
    // Written under a temporary name and renamed when complete.
    void ExportaPdf(const QString& arquivo) const;

private:
    void Desenha(QPainter& painter, double largura) const;

    TEmitente m_emitente;
    QMap<QString, QString> m_campos;
};
