#!/usr/bin/env bash
# Validates one bundle's Turtle against the LV2 schemas that lv2-dev installs, as sord_validate checks them: passes
# when it reports no error. Warnings (a property the schemas leave without a label, say) are shown, not counted.
# Usage: run_sord_validate.sh <bundle folder>
set -euo pipefail
bundle=$1
# LV2's own vocabulary bundles only: other plug-ins installed beside them are none of this test's business.
vocabularies=(atom buf-size core data-access dynmanifest event instance-access log midi morph options parameters patch
    port-groups port-props presets resize-port schemas state time ui units uri-map urid worker)
schemas=()
for vocabulary in "${vocabularies[@]}"; do
    schemas+=(/usr/lib/lv2/"$vocabulary".lv2/*.ttl)
done
report=$(sord_validate "${schemas[@]}" "$bundle"/*.ttl 2>&1) || true
errors=$(grep -c '^error' <<<"$report" || true)
echo "$report" | grep -v '^$' | tail -n 20
if [ "$errors" -ne 0 ]; then
    echo "$bundle: $errors errors"
    exit 1
fi
echo "$bundle: no error"
