"""The detector's kinds as the corpus and the scorer know them: by identifier and confidence."""

HIGH_KINDS = [
    "private-key", "aws-access-key-id", "github-token", "gitlab-token", "slack-token",
    "stripe-key", "google-api-key", "openai-key", "anthropic-key", "huggingface-token",
    "npm-token", "pypi-token", "sendgrid-key", "jwt", "url-password", "card-number", "iban",
]
NEW_HIGH_KINDS = ["password", "secret", "aws-secret-access-key", "azure-storage-key", "auth-header", "slack-webhook"]
HIGH_KINDS += NEW_HIGH_KINDS
POSSIBLE_KINDS = ["email", "phone", "national-id"]
KINDS = HIGH_KINDS + POSSIBLE_KINDS
# Kinds added after the scorer's first bars; their bars hold once the detector has them.
NEW_KINDS = NEW_HIGH_KINDS + ["national-id"]
